// TOLVE's platform layer: window, frame pacing, input, software drawing,
// images, fonts, sound and files. The game modules see only these plain
// types and functions; everything behind them (SDL2, SDL2_mixer,
// FreeType, libpng) stays inside src/platform/.
//
// The names and calling conventions follow the small immediate-mode API the
// game was designed against: one window, one frame between BeginDrawing and
// EndDrawing, textures and sounds passed around by value as handles.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------
// Value types
// ---------------------------------------------------------------------------

struct Vector2 {
    float x;
    float y;
};

struct Rectangle {
    float x;
    float y;
    float width;
    float height;
};

// One colour word: bytes R, G, B, A in memory order.
struct Color {
    unsigned char r;
    unsigned char g;
    unsigned char b;
    unsigned char a;
};

enum PixelFormat {
    PIXELFORMAT_UNCOMPRESSED_R8G8B8A8 = 7,
};

// A picture in main memory: `data` holds width * height colour words, rows
// from the top. An image that failed to load has data == nullptr and size 0.
struct Image {
    void* data;
    int width;
    int height;
    int mipmaps;
    int format;
};

// A picture the drawing functions can read. `id` 0 means "no texture".
struct Texture2D {
    unsigned int id;
    int width;
    int height;
    int mipmaps;
    int format;
};
using Texture = Texture2D;

// A texture that can be drawn into between BeginTextureMode and
// EndTextureMode. Its rows are stored bottom-up (memory row 0 is the bottom
// edge of what was drawn), so it is shown upright with a negative source
// height.
struct RenderTexture2D {
    unsigned int id;
    Texture2D texture;
    Texture2D depth;
};
using RenderTexture = RenderTexture2D;

struct Font {
    int baseSize;  // glyph size the font was rasterised at
    int glyphCount;
    unsigned int id;  // 0 = no font loaded (text then draws nothing)
};

struct Sound {
    unsigned int id;  // 0 = not loaded (playing it does nothing)
    unsigned int frameCount;
};

struct Music {
    unsigned int id;  // 0 = not loaded
    unsigned int frameCount;
    bool looping;
};

// Colours used by the game.
inline constexpr Color WHITE = {255, 255, 255, 255};
inline constexpr Color BLACK = {0, 0, 0, 255};
inline constexpr Color BLANK = {0, 0, 0, 0};

// ---------------------------------------------------------------------------
// Key and button codes
// ---------------------------------------------------------------------------

enum KeyboardKey {
    KEY_NULL = 0,
    KEY_APOSTROPHE = 39,
    KEY_COMMA = 44,
    KEY_MINUS = 45,
    KEY_PERIOD = 46,
    KEY_SLASH = 47,
    KEY_ZERO = 48,
    KEY_ONE = 49,
    KEY_TWO = 50,
    KEY_THREE = 51,
    KEY_FOUR = 52,
    KEY_FIVE = 53,
    KEY_SIX = 54,
    KEY_SEVEN = 55,
    KEY_EIGHT = 56,
    KEY_NINE = 57,
    KEY_SEMICOLON = 59,
    KEY_EQUAL = 61,
    KEY_A = 65,
    KEY_B = 66,
    KEY_C = 67,
    KEY_D = 68,
    KEY_E = 69,
    KEY_F = 70,
    KEY_G = 71,
    KEY_H = 72,
    KEY_I = 73,
    KEY_J = 74,
    KEY_K = 75,
    KEY_L = 76,
    KEY_M = 77,
    KEY_N = 78,
    KEY_O = 79,
    KEY_P = 80,
    KEY_Q = 81,
    KEY_R = 82,
    KEY_S = 83,
    KEY_T = 84,
    KEY_U = 85,
    KEY_V = 86,
    KEY_W = 87,
    KEY_X = 88,
    KEY_Y = 89,
    KEY_Z = 90,
    KEY_LEFT_BRACKET = 91,
    KEY_BACKSLASH = 92,
    KEY_RIGHT_BRACKET = 93,
    KEY_GRAVE = 96,
    KEY_SPACE = 32,
    KEY_ESCAPE = 256,
    KEY_ENTER = 257,
    KEY_TAB = 258,
    KEY_BACKSPACE = 259,
    KEY_INSERT = 260,
    KEY_DELETE = 261,
    KEY_RIGHT = 262,
    KEY_LEFT = 263,
    KEY_DOWN = 264,
    KEY_UP = 265,
    KEY_PAGE_UP = 266,
    KEY_PAGE_DOWN = 267,
    KEY_HOME = 268,
    KEY_END = 269,
    KEY_CAPS_LOCK = 280,
    KEY_SCROLL_LOCK = 281,
    KEY_NUM_LOCK = 282,
    KEY_PRINT_SCREEN = 283,
    KEY_PAUSE = 284,
    KEY_F1 = 290,
    KEY_F2 = 291,
    KEY_F3 = 292,
    KEY_F4 = 293,
    KEY_F5 = 294,
    KEY_F6 = 295,
    KEY_F7 = 296,
    KEY_F8 = 297,
    KEY_F9 = 298,
    KEY_F10 = 299,
    KEY_F11 = 300,
    KEY_F12 = 301,
    KEY_KP_0 = 320,
    KEY_KP_1 = 321,
    KEY_KP_2 = 322,
    KEY_KP_3 = 323,
    KEY_KP_4 = 324,
    KEY_KP_5 = 325,
    KEY_KP_6 = 326,
    KEY_KP_7 = 327,
    KEY_KP_8 = 328,
    KEY_KP_9 = 329,
    KEY_KP_DECIMAL = 330,
    KEY_KP_DIVIDE = 331,
    KEY_KP_MULTIPLY = 332,
    KEY_KP_SUBTRACT = 333,
    KEY_KP_ADD = 334,
    KEY_KP_ENTER = 335,
    KEY_KP_EQUAL = 336,
    KEY_LEFT_SHIFT = 340,
    KEY_LEFT_CONTROL = 341,
    KEY_LEFT_ALT = 342,
    KEY_LEFT_SUPER = 343,
    KEY_RIGHT_SHIFT = 344,
    KEY_RIGHT_CONTROL = 345,
    KEY_RIGHT_ALT = 346,
    KEY_RIGHT_SUPER = 347,
    KEY_KB_MENU = 348,
};

// Number of entries in the key state tables: every code above is below it.
inline constexpr int PLATFORM_KEY_COUNT = 512;

enum MouseButton {
    MOUSE_LEFT_BUTTON = 0,
    MOUSE_RIGHT_BUTTON = 1,
    MOUSE_MIDDLE_BUTTON = 2,
};

enum GamepadAxis {
    GAMEPAD_AXIS_LEFT_X = 0,
    GAMEPAD_AXIS_LEFT_Y = 1,
};

// ---------------------------------------------------------------------------
// Window and frame
// ---------------------------------------------------------------------------

// Flags for SetConfigFlags, given before InitWindow.
enum ConfigFlags {
    FLAG_FULLSCREEN_MODE = 0x00000002,  // open in desktop fullscreen
};

// Levels for SetTraceLogLevel: messages below the level are not printed.
enum TraceLogLevel {
    LOG_ALL = 0,
    LOG_WARNING = 4,
    LOG_ERROR = 5,
    LOG_NONE = 7,
};

void SetConfigFlags(unsigned int flags);

// Opens the window (and seeds the game's random generator from the clock).
// When no window can be opened it prints one line to standard error and ends
// the process with status 1.
void InitWindow(int width, int height, const char* title);
// Frame pacing: EndDrawing waits out the rest of 1/fps seconds. 0 = no wait.
void SetTargetFPS(int fps);
// Accepted for compatibility; no key ever closes the window by itself.
void SetExitKey(int key);
void BeginDrawing(void);
// Presents the frame, polls input for the next frame, then waits.
void EndDrawing(void);
// The picture the desktop shows for the window (8-bit RGBA).
void SetWindowIcon(Image image);
// Desktop fullscreen on or off (Alt+Enter and F11 do the same in the window).
void ToggleFullscreen(void);
bool IsWindowFullscreen(void);
// Resizes the window (in window pixels); the picture keeps its shape.
void SetWindowSize(int width, int height);
// Seconds since InitWindow, from a monotonic clock. The game's tick never
// reads it; only the timed benchmark run does.
double GetTime(void);
// Warnings of the platform layer (files that cannot be loaded) are printed
// at LOG_WARNING, the default; LOG_ERROR and above silence them.
void SetTraceLogLevel(int logLevel);

// A run without a display or a sound card, for tests, tools and
// benchmarks: the window opens on a driver that shows nothing and the sound
// on one that plays nothing. With PLATFORM_HEADLESS_UNLESS_NAMED a driver
// the environment names (SDL_VIDEODRIVER, SDL_AUDIODRIVER) is used instead,
// so one run can take a real display or SDL's disk sound device. Call before
// InitWindow and InitAudioDevice.
enum PlatformHeadless {
    PLATFORM_HEADLESS_ALWAYS = 0,
    PLATFORM_HEADLESS_UNLESS_NAMED = 1,
};
void platform_use_headless(int how);

// How frames reach the screen. AUTO (the default) uses SDL's accelerated
// renderer only on a real GPU and the window surface everywhere else;
// SOFTWARE always uses the surface; ACCELERATED takes any SDL renderer.
// May be called before or after InitWindow.
enum PlatformPresentMode {
    PLATFORM_PRESENT_AUTO = 0,
    PLATFORM_PRESENT_SOFTWARE = 1,
    PLATFORM_PRESENT_ACCELERATED = 2,
};
void platform_set_present_mode(int mode);
// True while frames go through an SDL renderer rather than the surface.
bool platform_present_accelerated(void);

// ---------------------------------------------------------------------------
// The frame loop
// ---------------------------------------------------------------------------

// Runs the game: natively one `tick` after another (paced by SetTargetFPS
// in EndDrawing) until one returns false, then `finished`, then returns. In
// a browser the page's animation frames run 60 ticks per second of the
// page's clock and platform_run returns at once; `finished` runs when a
// tick has returned false.
void platform_run(bool (*tick)(void), void (*finished)(void));
// The timed run: `step` after `step`, unpaced and every frame presented,
// until one returns false; each gets the seconds spent stepping so far and
// `finished` the total. Natively returns when done; in a browser it runs in
// slices, one per animation frame, once the page's sound is ready.
void platform_run_unpaced(bool (*step)(double seconds), void (*finished)(double seconds));
// Processor time of the whole process (all threads) in seconds, or a
// negative number where it cannot be read.
double platform_cpu_seconds(void);
// The replay of `demoPath` ran out of records after `ticks` ticks, leaving
// the game's state hash `hash` (16 hexadecimal digits). The web page is
// told and its console gets one line; the native game says nothing.
void platform_report_replay_end(const char* demoPath, long ticks, const char* hash);

// ---------------------------------------------------------------------------
// Textures and drawing (software, nearest-neighbour)
// ---------------------------------------------------------------------------

RenderTexture2D LoadRenderTexture(int width, int height);
// Replaces the whole texture with width * height colour words.
void UpdateTexture(Texture2D texture, const void* pixels);
void BeginTextureMode(RenderTexture2D target);
void EndTextureMode(void);
Texture2D LoadTexture(const char* fileName);
// Frees a texture's pixels; the handle then draws nothing (ids are not reused).
void UnloadTexture(Texture2D texture);
// Negative source width/height mirror; rotation in degrees about `origin`
// (given in destination pixels from the destination's top-left corner);
// tint multiplies colour and alpha.
void DrawTexturePro(Texture2D texture, Rectangle source, Rectangle dest, Vector2 origin, float rotation,
                    Color tint);
void DrawTextureRec(Texture2D texture, Rectangle source, Vector2 position, Color tint);
void DrawRectangle(int posX, int posY, int width, int height, Color color);

// ---------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------

bool IsKeyDown(int key);
bool IsKeyPressed(int key);   // up at the poll before last, down at the last poll
bool IsKeyReleased(int key);  // down at the poll before last, up at the last poll
bool IsMouseButtonDown(int button);
bool IsMouseButtonPressed(int button);
int GetMouseX(void);
void SetMousePosition(int x, int y);
bool IsCursorHidden(void);
void DisableCursor(void);  // capture the pointer: relative motion, hidden
void EnableCursor(void);
// While set, keyboard, mouse and gamepad changes are dropped (a run without
// input); window events are still handled.
void platform_input_ignore_devices(bool ignore);
bool IsGamepadAvailable(int gamepad);
float GetGamepadAxisMovement(int gamepad, int axis);

// ---------------------------------------------------------------------------
// Images
// ---------------------------------------------------------------------------

Image LoadImage(const char* fileName);             // any PNG, as 8-bit RGBA
Image ImageFromImage(Image image, Rectangle rec);  // copy of a sub-rectangle, clipped
Color* LoadImageColors(Image image);               // width * height colours (nullptr if empty)
void UnloadImageColors(Color* colors);
void UnloadImage(Image image);
// Writes an 8-bit RGBA image as PNG; false when it cannot be written.
bool ExportImage(Image image, const char* fileName);

// ---------------------------------------------------------------------------
// Fonts and text
// ---------------------------------------------------------------------------

Font LoadFont(const char* fileName);  // TTF or OTF
// Frees a font and its glyph texture; text drawn with it then draws nothing.
void UnloadFont(Font font);
Vector2 MeasureTextEx(Font font, const char* text, float fontSize, float spacing);
void DrawTextEx(Font font, const char* text, Vector2 position, float fontSize, float spacing, Color tint);
bool TextIsEqual(const char* text1, const char* text2);

// ---------------------------------------------------------------------------
// Audio
// ---------------------------------------------------------------------------

void InitAudioDevice(void);
void CloseAudioDevice(void);  // halts everything and frees what was loaded
void SetMasterVolume(float volume);
Sound LoadSound(const char* fileName);  // WAV
void SetSoundVolume(Sound sound, float volume);
// Starts the sound on one of 16 voices: the first idle one; when all are
// busy, the voice started most recently is stopped and reused.
void PlaySoundMulti(Sound sound);
Music LoadMusicStream(const char* fileName);  // OGG Vorbis, repeats
void PlayMusicStream(Music music);
bool IsMusicPlaying(Music music);
void SetMusicVolume(Music music, float volume);
void UpdateMusicStream(Music music);
void UnloadMusicStream(Music music);

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

// Console output on standard output, printf-style: the game's own report
// lines go through here so tests can read them back.
void platform_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Tools that print results of their own turn the game's console lines off
// (warnings on standard error still show). The game never does.
void platform_console_quiet(bool quiet);

// A warning line on standard error, printf-style (kept for reading back
// while a test captures the console, like platform_print).
void platform_warn(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The one line for a file that cannot be loaded ("WARNING: what: could not
// load ..."), unless warnings are turned down with SetTraceLogLevel.
void platform_warn_missing(const char* what, const char* fileName);

// SIGINT, SIGTERM and SIGHUP from then on only set a flag, which
// platform_quit_signalled reads; the game ends its run when it is set.
void platform_catch_quit_signals(void);
bool platform_quit_signalled(void);

bool FileExists(const char* fileName);
bool DirectoryExists(const char* dirPath);
// Size in bytes of the regular file `fileName` as the file system reports it
// (the file is not read), or -1 when it is missing, is not a regular file or
// cannot be opened for reading.
long long platform_file_size(const char* fileName);
// What changes when a file is saved: its modification time (nanoseconds)
// and its size, as the file system reports them; false when the file is
// missing or not a regular file. Watching a file is polling this.
bool platform_file_stamp(const char* fileName, long long* modifiedNs, long long* size);
// The whole file in a fresh buffer (release with UnloadFileData); nullptr and
// *bytesRead = 0 when it cannot be read.
unsigned char* LoadFileData(const char* fileName, unsigned int* bytesRead);
void UnloadFileData(unsigned char* data);
// The bytes of a file of a fixed layout: read only when the file system says
// it holds exactly `size` bytes (so a huge file is never read) and when they
// all arrive; else null. `fileSize` gets the size platform_file_size gives.
// The data goes back through UnloadFileData.
unsigned char* platform_load_file_of_size(const char* fileName, unsigned int size, long long* fileSize);

// The game names its data files "Assets/..."; every file function above and
// every loader reads such a path from the data folder found at start-up.
// platform_data_find looks, in order, for Assets/ in the working directory,
// in `given` (a folder holding Assets/, or an Assets folder; may be null),
// next to the program (<prefix>/share/tolve for <prefix>/games/tolve) and in
// each XDG_DATA_DIRS entry + "/tolve" (default /usr/local/share:/usr/share).
// False when none holds it: then `looked` gets the places tried, comma
// separated, and paths are read as they stand.
bool platform_data_find(const char* given, char* looked, unsigned long lookedSize);
// True when `dir` holds Assets/ or is an Assets folder.
bool platform_data_folder_valid(const char* dir);
// The Assets folder in use ("Assets" for the working directory's).
const char* platform_data_folder(void);
// Where `path` is read from: itself, or for a path under "Assets/" the same
// file in the data folder, written into `out`.
const char* platform_data_path(const char* path, char* out, unsigned long size);

// The user's own folders: PLATFORM_FOLDER_CONFIG is $XDG_CONFIG_HOME/tolve
// (default ~/.config/tolve), PLATFORM_FOLDER_PICTURES $XDG_PICTURES_DIR/tolve
// (default ~/Pictures/tolve). False when neither the variable nor HOME is
// an absolute path. The folder need not exist.
enum PlatformUserFolder {
    PLATFORM_FOLDER_CONFIG = 0,
    PLATFORM_FOLDER_PICTURES = 1,
};
bool platform_user_folder(PlatformUserFolder which, char* out, unsigned long size);
// Creates a folder and any missing parents; true when it exists afterwards.
bool platform_make_folders(const char* path);
