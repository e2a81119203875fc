/*
 * Encodes pictures and sound into files. The writers and the copy build the whole result in memory
 * and then hand it to one shared write, so a failure while encoding or reading leaves the target
 * untouched. Failures they detect are thrown as std::runtime_error, and no status is returned.
 */
#include "writers.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "cli.h"

// Never returns, so callers carry on after it without an else.
static void fail(const std::string& what) {
    throw std::runtime_error(what);
}

// Every file goes through the shared safe write: a temporary name beside
// it, renamed over, so a failed run leaves the old file whole.
static void write_bytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    if (!cli_write_file(path.c_str(), bytes.data(), bytes.size()))
        fail("cannot write " + path);
}

// Callback for the PNG encoder: context is the vector to fill. It appends, so the output may
// arrive in one piece or several.
static void append_bytes(void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<unsigned char>*>(context);
    const auto* from = static_cast<const unsigned char*>(data);
    bytes->insert(bytes->end(), from, from + size);
}

// Creates missing parents too and accepts a folder that already exists. Errors come as the
// standard library's own filesystem exception.
void make_dirs(const std::string& path) {
    std::filesystem::create_directories(path);
}

void write_png(const std::string& path, const Canvas& c) {
    // The cast makes the product a size_t. The loop runs over c.px, so that must hold exactly w *
    // h pixels to fit this buffer.
    std::vector<unsigned char> bytes(static_cast<size_t>(c.w) * c.h * 4);
    for (size_t i = 0; i < c.px.size(); i++) {
        const Rgba& p = c.px[i];
        bytes[i * 4 + 0] = p.r;
        bytes[i * 4 + 1] = p.g;
        bytes[i * 4 + 2] = p.b;
        bytes[i * 4 + 3] = p.a;
    }
    std::vector<unsigned char> file;
    if (!stbi_write_png_to_func(append_bytes, &file, c.w, c.h, 4, bytes.data(), c.w * 4))
        fail("cannot encode " + path);
    write_bytes(path, file);
}

// Low byte first on any host, as WAV wants: 0x1234 becomes 34 12.
static void put16(std::vector<unsigned char>& b, unsigned v) {
    b.push_back(static_cast<unsigned char>(v & 0xFF));
    b.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}
static void put32(std::vector<unsigned char>& b, unsigned v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

void write_wav(const std::string& path, const std::vector<float>& samples, int rate) {
    std::vector<unsigned char> b;
    const unsigned data = static_cast<unsigned>(samples.size()) * 2;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The size counts all that follows it: 4 bytes of WAVE, 24 of format chunk and 8 of data
    // header, plus the samples. For 44100 samples, data is 88200 and this is 88236.
    put32(b, 36 + data);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(b, 16);
    put16(b, 1);  // PCM
    put16(b, 1);  // mono
    put32(b, static_cast<unsigned>(rate));
    put32(b, static_cast<unsigned>(rate) * 2);
    put16(b, 2);
    put16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(b, data);
    for (float s : samples) {
        // Clamping first keeps loud samples from wrapping around. Full scale is 32767 both ways,
        // and -1 is stored as 0x8001.
        long v = std::lround(std::fmax(-1.f, std::fmin(1.f, s)) * 32767.f);
        put16(b, static_cast<unsigned>(v & 0xFFFF));
    }
    write_bytes(path, b);
}

void write_ogg(const std::string& path, const std::vector<float>& stereo, int rate, int serial,
               float quality) {
    std::vector<unsigned char> file;
    // A page only points into libogg's buffers, so its bytes are copied out before the next call
    // on the stream.
    auto put_page = [&file](const ogg_page& page) {
        file.insert(file.end(), page.header, page.header + page.header_len);
        file.insert(file.end(), page.body, page.body + page.body_len);
    };
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 2, rate, quality))
        fail("vorbis setup failed");
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "tolve assetgen");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    ogg_packet hdr, hdr_comm, hdr_code;
    vorbis_analysis_headerout(&vd, &vc, &hdr, &hdr_comm, &hdr_code);
    ogg_stream_packetin(&os, &hdr);
    ogg_stream_packetin(&os, &hdr_comm);
    ogg_stream_packetin(&os, &hdr_code);
    ogg_page og;
    // Flush, unlike pageout, also emits a part-filled page. Vorbis needs this so that audio starts
    // on a fresh page after the three headers.
    while (ogg_stream_flush(&os, &og)) {
        put_page(og);
    }
    const size_t frames = stereo.size() / 2, chunk = 1024;
    size_t pos = 0;
    bool eos = false;
    while (!eos) {
        // 2500 frames go in as 1024, 1024 and 452; the next pass finds none left and writes 0,
        // which tells the encoder the input has ended.
        size_t n = std::min(chunk, frames - pos);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (size_t i = 0; i < n; i++) {
                buf[0][i] = stereo[(pos + i) * 2];
                buf[1][i] = stereo[(pos + i) * 2 + 1];
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            pos += n;
        }
        // One write may yield no block or several, so each stage is drained before more input. The
        // loop ends only once the page marked as last is stored.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) {
                    put_page(og);
                    if (ogg_page_eos(&og))
                        eos = true;
                }
            }
        }
    }
    // The info goes last because the encoder state refers to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    write_bytes(path, file);
}

void copy_file(const std::string& from, const std::string& to) {
    FILE* in = std::fopen(from.c_str(), "rb");
    if (in == nullptr)
        fail("cannot read " + from);
    std::vector<unsigned char> bytes;
    unsigned char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), in)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    // A read of zero bytes means either the end or an error, and only ferror tells which. It has
    // to be asked before the file is closed.
    bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed)
        fail("cannot read " + from);
    write_bytes(to, bytes);
}
