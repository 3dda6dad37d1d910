#pragma once

namespace kov::pat {

// Whether the module may open the results window and the file dialogs: the configuration key
// General/"UseInteractiveDialogs", which is on unless it is set to 0. Every call reads the registry afresh, so ask only
// when a dialog is about to open. Safe on any thread.
bool InteractiveDialogsEnabled();

}  // namespace kov::pat
