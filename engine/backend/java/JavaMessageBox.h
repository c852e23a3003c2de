#pragma once
// The engine's message box as a call of the Java host's class: the static method
//
//     void showMessageBox(String title, String message)
//
// of com.Velmora.engine.EngineRenderer, called on the thread the game runs on. The host shows it to the player
// (on its own UI thread) and returns at once: the game carries on behind it. Without a VM, the class or the
// method, the box's line goes to stderr as it does with no host at all.
namespace eng {

constexpr const char* kMessageBoxClass = "com/Velmora/engine/EngineRenderer";

void installJavaMessageBox(const char* className = kMessageBoxClass);

} // namespace eng
