#pragma once

#include <QByteArray>
#include <QString>
#include <map>

// The small key=value record files the outside-party routines keep on disk until the save that
// settles them is committed.
namespace his::interfaces {

using RecordFields = std::map<QString, QString>;

// The key=value lines of the file ("[section]" lines are skipped); empty when it is missing.
RecordFields readRecordFile(const QString& path);
// Written whole and synced before it takes its name, after the header line (when any); throws
// with `what` and the path when it cannot be written.
void writeRecordFile(const QString& path, const RecordFields& fields, const QByteArray& header, const QString& what);

} // namespace his::interfaces
