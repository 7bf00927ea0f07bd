# SPDX-License-Identifier: MIT
# The site constants: compiled into the core as string-literal macros (app/site.h), never read at
# run time. The cache variables are the product's defaults; a packager, a test build or the local
# stand-in build sets its own. A host may carry a port (127.0.0.1:18080). Both the program's
# build and the fuzz targets' take the macros from here.
set(QUORIN_MAIN_SITE_HOST "www.quorin.example" CACHE STRING "Host of the main site")
set(QUORIN_TV_SITE_HOST "tv.quorin.example" CACHE STRING "Host of the TV site")
set(QUORIN_HOME_SITE_HOST "www.quorin.example" CACHE STRING "Host whose root the home button opens")
set(QUORIN_FORUM_HOST "bbs.quorin.example" CACHE STRING "Host of the forum")
set(QUORIN_MAIL_ADDRESSES "tv@quorin.example;help@quorin.example" CACHE STRING
    "The two contact e-mail addresses, separated by ';'")
set(QUORIN_CHAT_GROUP_NUMBER "10000001" CACHE STRING "Number of the official chat group")
set(QUORIN_AUTHOR_ACCOUNT_NUMBER "20000002" CACHE STRING "The author's account number")

# quorin_site_constants(target [UTF8_LITERALS] [MAIN host] [TV host] [HOME host] [FORUM host]
#                       [MAILS "a;b"] [CHAT number] [AUTHOR number])
# Compiles `target` with the site macros, each from its argument or, when that is missing or
# empty, from the cache variable, and with its literals as GBK, the program's text encoding.
# UTF8_LITERALS keeps literals UTF-8: only for code whose literals outside ASCII do not matter,
# built by a compiler that cannot write GBK (clang, for the fuzz targets).
function(quorin_site_constants target)
    cmake_parse_arguments(PARSE_ARGV 1 SITE "UTF8_LITERALS" "MAIN;TV;HOME;FORUM;MAILS;CHAT;AUTHOR" "")
    set(defaults
        MAIN QUORIN_MAIN_SITE_HOST TV QUORIN_TV_SITE_HOST HOME QUORIN_HOME_SITE_HOST
        FORUM QUORIN_FORUM_HOST MAILS QUORIN_MAIL_ADDRESSES CHAT QUORIN_CHAT_GROUP_NUMBER
        AUTHOR QUORIN_AUTHOR_ACCOUNT_NUMBER)
    while(defaults)
        list(POP_FRONT defaults field variable)
        if("${SITE_${field}}" STREQUAL "")
            set(SITE_${field} "${${variable}}")
        endif()
    endwhile()
    string(REGEX MATCHALL "[^;]+" mails "${SITE_MAILS}")
    list(LENGTH mails mail_count)
    if(NOT mail_count EQUAL 2)
        message(FATAL_ERROR "${target}: MAILS must hold two addresses separated by ';' (got '${SITE_MAILS}')")
    endif()
    list(GET mails 0 mail_1)
    list(GET mails 1 mail_2)
    if(NOT SITE_UTF8_LITERALS)
        target_compile_options(${target} PRIVATE -finput-charset=UTF-8 -fexec-charset=GBK)
    endif()
    target_compile_definitions(${target} PRIVATE
        "QUORIN_MAIN_SITE_HOST=\"${SITE_MAIN}\""
        "QUORIN_TV_SITE_HOST=\"${SITE_TV}\""
        "QUORIN_HOME_SITE_HOST=\"${SITE_HOME}\""
        "QUORIN_FORUM_HOST=\"${SITE_FORUM}\""
        "QUORIN_MAIL_ADDRESS_1=\"${mail_1}\""
        "QUORIN_MAIL_ADDRESS_2=\"${mail_2}\""
        "QUORIN_CHAT_GROUP_NUMBER=\"${SITE_CHAT}\""
        "QUORIN_AUTHOR_ACCOUNT_NUMBER=\"${SITE_AUTHOR}\"")
endfunction()
