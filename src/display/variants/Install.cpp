#include "display/variants/Install.h"

#include "display/Install.h"
#include "display/variants/Form21.h"

namespace variants {

void install()
{
    // Each variant window registers here with
    // display::registerDisplayWindow<T>("Name").
    display::registerDisplayWindow<Form21>("Form21");
}

} // namespace variants
