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

}  // namespace quorin
