#include "ui/CommonDialog.h"

#include "platform/HelpViewer.h"
#include "ui/FileDialog.h"

bool CommonDialog::Action(int action)
{
    switch (action) {
    case kActionHelp:
        if (HelpCommand != kHelpContext)
            return false;
        ShowHelp(HelpFile, HelpContext, DialogTitle);
        return true;
    case kActionOpen: {
        const std::optional<QString> chosen = chooseExistingFile(Filter);
        if (!chosen)
            return !CancelError;
        Filename = *chosen;
        return true;
    }
    default:
        return false;
    }
}
