// SPDX-License-Identifier: MIT
#pragma once

// The stand-in site's pages: HTML in UTF-8, laid out for a 696x420 view, with no refresh. Only
// the live page has scripts and resources of its own: the channel under /live/ (see
// channel_files.h).

#include <string>
#include <string_view>

namespace quorin::site::pages {

inline constexpr std::string_view kHtmlType = "text/html; charset=utf-8";

const std::string& Live();           // /LIve.Asp: plays /live/channel.m3u8
const std::string& Guide();          // /  (any query)
const std::string& Adverts();        // /gg02.htm
const std::string& Announcements();  // /gg.htm
const std::string& Contact();        // /lx.htm

// The counter script for a count: the value sits right after the first "none>".
std::string Counter(int value);

// A plain HTML error page naming the status and the target.
std::string Error(int status, std::string_view reason, std::string_view target);

}  // namespace quorin::site::pages
