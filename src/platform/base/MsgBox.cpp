#include "platform/base/MsgBox.h"

#include "platform/base/PlatformDoubles.h"

#include <cstdio>

namespace {

MessageBoxPresenter gPresenter = nullptr;

int writeToStandardError(const QString &text, int style, const QString &title)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(title),
                 qPrintable(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" "))));
    // 52 & 7 is 4, a yes/no box, so IDYES; 16 and 48 give 0, so IDOK.
    return (style & 7) == 4 ? IDYES : IDOK;
}

} // namespace

void presentMessageBoxesWith(MessageBoxPresenter presenter) { gPresenter = presenter; }

int MsgBox(const QString &text, int style, const QString &title)
{
    if (platformDoubles().msgBox)
        return platformDoubles().msgBox(text, style, title);
    return (gPresenter ? gPresenter : writeToStandardError)(text, style, title);
}
