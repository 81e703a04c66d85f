/*
 * Runs help and file-open requests through one shared dialog component: each function sets the
 * properties its action needs, then calls Action.
 */
#include "ui/HelpAndFileDialog.h"

#include "ui/ADD.h"
#include "ui/CommonDialog.h"

void ShowHelpTopic(Cycle &cycle, int context)
{
    CommonDialog &dialog = frmAdd::form(cycle).CMDialog1;
    dialog.DialogTitle = QStringLiteral("Zanfor Help");
    dialog.HelpCommand = CommonDialog::kHelpContext;
    dialog.HelpContext = context;
    dialog.HelpFile = QStringLiteral("ZANFOR.HLP");
    dialog.Action(CommonDialog::kActionHelp);
}

std::optional<QString> ChooseFileToOpen(Cycle &cycle)
{
    // The component is used by reference, so the filter set here stays on it afterwards.
    CommonDialog &dialog = frmAdd::form(cycle).CMDialog1;
    dialog.CancelError = true;
    dialog.Filter = QStringLiteral("All Files (*.*)|*.*");
    if (!dialog.Action(CommonDialog::kActionOpen))
        return std::nullopt;
    return dialog.Filename;
}
