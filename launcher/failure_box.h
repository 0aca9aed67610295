// A failure shown the way desktop programs show one. Started from a menu
// entry, the launcher's standard error goes where nobody reads it (a
// session log, or nowhere), so what it says there is also shown in a
// message box; in a terminal, or with standard error taken by a script,
// the line there is enough.
#pragma once

#include <string>

namespace launcher {

// Whether a failure is also shown in a box: started as the menu entries
// start it (`from_menu`), standard error not a terminal, a display to show
// it on, and no headless run asked for.
bool failure_box_wanted(bool from_menu);

// Shows `text` in a message box titled `title` until it is closed; nothing
// when no box can be shown (the line on standard error has said it).
void show_failure_box(const std::string& title, const std::string& text);

}  // namespace launcher
