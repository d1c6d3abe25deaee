#pragma once

// The Qt widgets behind the layer's objects, for the layer itself and for
// tests that look at what the user sees.

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace csvtotav::ui {

class TButton;
class TEdit;
class TForm;
class TLabel;

QWidget& NativeWidget(const TForm& form);
QLabel& NativeWidget(const TLabel& label);
QLineEdit& NativeWidget(const TEdit& edit);
QPushButton& NativeWidget(const TButton& button);

}  // namespace csvtotav::ui
