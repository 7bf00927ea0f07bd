// SPDX-License-Identifier: MIT
// Whatever bytes the site sends: decoding never fails, a one-line label's text holds no
// control character and no trailing line break, and the address conversion never crashes.
#include <cstdint>
#include <cstdlib>

#include "platform/qt/display_text.h"
#include "platform/qt/gbk.h"
#include "platform/qt/url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const QString text = quorin::FromGbk(bytes);
    if (size > 0 && text.isEmpty()) std::abort();
    const QString line = quorin::OneLineForDisplay(text);
    for (const QChar c : line)
        if (c.category() == QChar::Other_Control) std::abort();
    if (line.endsWith(u'\n') || line.endsWith(u'\r')) std::abort();
    (void)quorin::UrlFromText(bytes);
    return 0;
}
