#include "store/LaunchListEdits.h"

#include <QDir>

#include <array>

std::optional<ItemRefusal> checkLaunchItem(const LaunchItem &item, const LaunchList &list, bool isNew)
{
    // The old messages put a blank line, CR LF twice, before their example.
    const QString blankLine = QStringLiteral("\r\n\r\n");
    struct Check {
        ItemField field;
        bool failed;
        QString message;
    };
    // The settings file splits an item at its first two commas, so a comma in the
    // description or the path would come back as something else; the working
    // directory keeps its commas.
    const std::array<Check, 6> checks{{
        {ItemField::Description, item.description.isEmpty(),
         "You must specify an item description." + blankLine + "Example: Control Panel"},
        {ItemField::Description, item.description.contains(u','),
         "The item description can't contain a comma."},
        {ItemField::Program, item.program.isEmpty(),
         "You must specify a path and filename." + blankLine + "Example: /usr/bin/xterm"},
        {ItemField::Program, item.program.contains(u','), "The path and filename can't contain a comma."},
        {ItemField::Directory, item.directory.isEmpty(),
         "You must specify the program's working directory." + blankLine + "Example: " + QDir::homePath()},
        {ItemField::Description, isNew && list.isFull(),
         QStringLiteral("The launch list is full: it holds at most %1 items.").arg(LaunchList::maxCount)},
    }};
    for (const Check &check : checks)
        if (check.failed)
            return ItemRefusal{check.field, check.message};
    return std::nullopt;
}

int addLaunchItem(LaunchList &list, const LaunchItem &item, int selected)
{
    list.append(item);
    return selected;
}

int replaceLaunchItem(LaunchList &list, int index, const LaunchItem &item)
{
    const int selected = deleteLaunchItem(list, index);
    list.append(item);
    return selected;
}

int deleteLaunchItem(LaunchList &list, int index)
{
    list.removeAt(index);
    const int n = list.count();
    return index < n - 1 ? index : n - 1;
}
