#pragma once

#include <string_view>

namespace kov::pat::ui {

// Asks in a modal box with the buttons "Yes" and "No". Any other way of ending it, and having no desktop, is a no.
bool AskYesOrNo(std::wstring_view title, std::wstring_view question);

}  // namespace kov::pat::ui
