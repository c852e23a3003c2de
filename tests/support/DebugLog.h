#pragma once
// What the engine's debug log prints while an instance lives: the debug variable is set for that time and
// stderr is captured. With debug false the variable is unset instead: what a player sees on stderr.
#include "engine/Application.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

class DebugLogCapture {
public:
    explicit DebugLogCapture(bool debug = true) : m_variable(eng::Application::debugVariable()) {
        const char* before = std::getenv(m_variable.c_str());
        m_hadValue = before != nullptr;
        if (before) m_before = before;
        if (debug) setenv(m_variable.c_str(), "1", 1);
        else unsetenv(m_variable.c_str());
        testing::internal::CaptureStderr();
    }
    ~DebugLogCapture() {
        text();
        if (m_hadValue) setenv(m_variable.c_str(), m_before.c_str(), 1);
        else unsetenv(m_variable.c_str());
    }
    DebugLogCapture(const DebugLogCapture&) = delete;
    DebugLogCapture& operator=(const DebugLogCapture&) = delete;

    // Everything printed so far; capturing ends with the first call.
    const std::string& text() {
        if (!m_done) {
            m_text = testing::internal::GetCapturedStderr();
            m_done = true;
        }
        return m_text;
    }
    // How often `part` occurs in it.
    int count(const std::string& part) {
        int n = 0;
        for (size_t at = text().find(part); at != std::string::npos; at = text().find(part, at + part.size())) ++n;
        return n;
    }

private:
    std::string m_variable, m_before, m_text;
    bool m_hadValue = false, m_done = false;
};
