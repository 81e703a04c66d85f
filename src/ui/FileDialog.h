#pragma once

#include <QString>
#include <QStringList>

#include <optional>

struct ProcessContext;

/// Old "label|pattern|label|pattern" filters as Qt name filters: "label (patterns)".
/// The old pattern *.* means every file, with or without a dot.
QStringList qtNameFilters(const QString &oldFilter);

/// Asks the user for an existing file to open, from the asker's folder; nullopt when
/// cancelled.
std::optional<QString> chooseExistingFile(const QString &oldFilter, const ProcessContext &asker);
