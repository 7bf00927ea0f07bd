// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>
#include <QWebEngineScript>

namespace quorin {

// The text of a script the portal puts into pages, one of platform/web/scripts/ (compiled in
// as resources). A script missing from the resources is a fault of the build: the program
// stops with its name rather than run pages without it.
QString ScriptText(QStringView file);

// Where and when a script runs in the pages.
struct ScriptPlace {
    QWebEngineScript::InjectionPoint when;
    // MainWorld: beside the page's own scripts; ApplicationWorld: out of their reach (they can
    // neither see it nor change what it sees).
    QWebEngineScript::ScriptWorldId world;
    bool subFrames;  // in every frame, not only the main one
};

// A script for a page's script collection.
QWebEngineScript PageScript(const QString& name, QString source, ScriptPlace place);

// A fresh random secret (32 hex digits) for a script to carry in its messages between frames:
// written into the script in the portal's own world, where no script of the page can read it.
QString ScriptSecret();

}  // namespace quorin
