// SPDX-License-Identifier: MIT
#include "platform/web/page_script.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtGlobal>

namespace quorin {

QString ScriptText(QStringView file) {
    QFile script(QStringLiteral(":/web/scripts/") + file.toString());
    if (!script.open(QIODevice::ReadOnly))
        qFatal("the page script %s is missing from the program", qUtf8Printable(file.toString()));
    return QString::fromUtf8(script.readAll());
}

QWebEngineScript PageScript(const QString& name, QString source, ScriptPlace place) {
    QWebEngineScript script;
    script.setName(name);
    script.setInjectionPoint(place.when);
    script.setWorldId(place.world);
    script.setRunsOnSubFrames(place.subFrames);
    script.setSourceCode(std::move(source));
    return script;
}

QString ScriptSecret() {
    QRandomGenerator* random = QRandomGenerator::system();
    QString secret;
    for (int i = 0; i < 4; ++i)
        secret += QString::number(random->generate(), 16).rightJustified(8, u'0');
    return secret;
}

}  // namespace quorin
