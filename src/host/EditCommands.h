#pragma once

class QWidget;

// The edit menu's commands, carried out by the text field that has the focus.
namespace EditCommands {
enum class Command { Undo, Redo, Cut, Copy, Paste, SelectAll };

// True when the widget (or the text field inside it) took the command.
bool perform(QWidget *focused, Command command);
} // namespace EditCommands
