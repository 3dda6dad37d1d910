#pragma once

#include <string_view>

namespace kov::pat::ui {

// Asks in a modal box with the buttons "Yes" and "No". Any other way of ending it, and having no desktop, is a no.
bool AskYesOrNo(std::wstring_view title, std::wstring_view question);

// Tells in a modal box with the button "OK", and returns when it has been closed or there is no desktop.
void ShowMessage(std::wstring_view title, std::wstring_view message);

}  // namespace kov::pat::ui
