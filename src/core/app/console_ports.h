#pragma once

#include "core/app/ports.h"

#include <cstdio>

namespace dromak {

// The word a message line begins with on a console ("BŁĄD: "), empty for a plain message.
[[nodiscard]] const char* kindWord(MessageKind kind);

// Messages as lines on standard error, for runs without windows. A question takes its
// default answer: No where there is one, otherwise OK.
class ConsoleMessagePort final : public MessagePort {
public:
    explicit ConsoleMessagePort(std::FILE* out = stderr) : m_out(out) {}
    Answer ask(const Message& message) override;

private:
    std::FILE* m_out;
};

} // namespace dromak
