// Readable GoogleTest output for Qt values: QString (and so QStringList), QByteArray, QVariant.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <ostream>

void PrintTo(const QString& value, std::ostream* os);
void PrintTo(const QByteArray& value, std::ostream* os);
void PrintTo(const QVariant& value, std::ostream* os);
