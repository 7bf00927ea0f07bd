// SPDX-License-Identifier: MIT
#pragma once

#include <QUrl>
#include <string_view>

namespace quorin {

// An address given as GBK bytes, as a web view or the browser should request it: bytes
// outside ASCII are sent percent-encoded as they are (not re-encoded as UTF-8), and an
// address without a scheme gets one the way a browser's address bar would give it.
QUrl UrlFromText(std::string_view gbk);

}  // namespace quorin
