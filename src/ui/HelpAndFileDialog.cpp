#include "ui/HelpAndFileDialog.h"

#include "ui/CommonDialog.h"
#include "ui/ADD.h"

namespace {
constexpr int OFN_HIDEREADONLY = 0x0004;
constexpr int OFN_FILEMUSTEXIST = 0x1000;
constexpr int OFN_SHAREAWARE = 0x4000;
} // namespace

void ShowHelpTopic(int context)
{
    CommonDialog &dialog = frmAdd::form().CMDialog1;
    dialog.DialogTitle = QStringLiteral("Zanfor Help");
    dialog.HelpCommand = CommonDialog::kHelpContext;
    dialog.HelpContext = context;
    dialog.HelpFile = QStringLiteral("ZANFOR.HLP");
    dialog.Action(CommonDialog::kActionHelp);
}

std::optional<QString> ChooseFileToOpen()
{
    CommonDialog &dialog = frmAdd::form().CMDialog1;
    dialog.CancelError = true;
    dialog.Flags = OFN_SHAREAWARE | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    dialog.Filter = QStringLiteral("All Files (*.*)|*.*");
    if (!dialog.Action(CommonDialog::kActionOpen))
        return std::nullopt;
    return dialog.Filename;
}
