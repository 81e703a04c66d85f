#pragma once

#include <QString>

#include <optional>

struct Cycle;

/// Help at a topic through the one common-dialog component, on frmAdd; this creates
/// frmAdd, hidden, when it does not exist yet.
void ShowHelpTopic(Cycle &cycle, int context);

/// The open-file dialog for a program, through the same component; nullopt when
/// cancelled or failed.
std::optional<QString> ChooseFileToOpen(Cycle &cycle);
