#pragma once

namespace setup {

// Registers the setup dialogs (Form8, Form3, Form12, also by their bare
// names) and connects the editor window's Setup button when Form1 loads.
void install();

} // namespace setup
