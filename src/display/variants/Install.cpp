#include "display/variants/Install.h"

#include "display/Install.h"
#include "display/variants/Form21.h"
#include "display/variants/Form27.h"

namespace variants {

void install()
{
    // Each variant window registers here with
    // display::registerDisplayWindow<T>("Name").
    display::registerDisplayWindow<Form21>("Form21");
    display::registerDisplayWindow<Form27>("Form27");
}

} // namespace variants
