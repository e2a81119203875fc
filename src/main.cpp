// TOLVE: start up, then run one tick per frame until Escape is released.
#include "vantorline.h"

int main() {
    vantorline_init();
    while (!vantor_quit) {
        vantorline_tick();
    }
    return 0;
}
