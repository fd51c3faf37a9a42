// The windows a menu item can open, by their class names. Menu items whose
// window is not listed here are shown disabled.
#pragma once

#include <functional>
#include <string_view>

class QWidget;

namespace korvane {

class AppContext;
class Prompter;

// Creates the window; a modal one must be a QDialog.
using WindowFactory = std::function<QWidget*(AppContext& ctx, Prompter& prompter, QWidget* parent)>;

const WindowFactory* findWindowFactory(std::string_view windowClass);

} // namespace korvane
