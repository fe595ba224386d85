// Reads or sets the core pointer's acceleration, for the end-to-end scripts.
// Usage: pointer_control            prints "NUMERATOR/DENOMINATOR THRESHOLD"
//        pointer_control N D T      sets it
#include <cstdio>
#include <cstdlib>

#include "tests/e2e/x_pointer_driver.h"

int main(int argc, char** argv) {
    quib::e2e::XPointerDriver driver;
    if (!driver.connected()) {
        std::fprintf(stderr, "pointer_control: cannot open the display\n");
        return 1;
    }
    if (argc == 4) {
        driver.setPointerControl({std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3])});
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: %s [NUMERATOR DENOMINATOR THRESHOLD]\n", argv[0]);
        return 2;
    }
    const quib::e2e::PointerControl c = driver.pointerControl();
    std::printf("%d/%d %d\n", c.numerator, c.denominator, c.threshold);
    return 0;
}
