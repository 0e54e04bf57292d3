#include "display/variants/Install.h"

#include "display/Install.h"

namespace variants {

void install()
{
    // Each variant window registers here with
    // display::registerDisplayWindow<T>("Name").
}

} // namespace variants
