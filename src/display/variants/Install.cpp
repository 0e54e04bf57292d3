#include "display/variants/Install.h"

#include "display/Install.h"
#include "display/variants/Form20.h"

namespace variants {

void install()
{
    // Each variant window registers here with
    // display::registerDisplayWindow<T>("Name").
    display::registerDisplayWindow<Form20>("Form20");
}

} // namespace variants
