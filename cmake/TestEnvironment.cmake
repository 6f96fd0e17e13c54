# Read by ctest before it lists or runs the tests: every test (and every
# program a test starts) plays sound through SDL's dummy driver, which needs
# no sound device and consumes samples in real time like a real one.
set(ENV{SDL_AUDIODRIVER} "dummy")
