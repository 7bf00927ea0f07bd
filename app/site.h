// SPDX-License-Identifier: MIT
#pragma once

// The site constants are compiled in from the build configuration (see the README); the
// program reads none of them at run time. Each macro is a string literal, so literals that
// embed a constant are single compile-time constants.
#if !defined(QUORIN_MAIN_SITE_HOST) || !defined(QUORIN_TV_SITE_HOST) ||   \
    !defined(QUORIN_HOME_SITE_HOST) || !defined(QUORIN_FORUM_HOST) ||     \
    !defined(QUORIN_MAIL_ADDRESS_1) || !defined(QUORIN_MAIL_ADDRESS_2) || \
    !defined(QUORIN_CHAT_GROUP_NUMBER) || !defined(QUORIN_AUTHOR_ACCOUNT_NUMBER)
#error "site constants are set by the build (quorin_add_core in CMakeLists.txt)"
#endif
