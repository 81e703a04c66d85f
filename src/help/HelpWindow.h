#pragma once

#include "help/HelpFile.h"
#include "help/HelpRequest.h"

#include <QWidget>

#include <optional>

class QKeyEvent;
class QLabel;
class QPushButton;
class QTextBrowser;

/// The help viewer's window: one topic at a time, with links, Contents and Back.
class HelpWindow final : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QString executableFolder, QWidget *parent = nullptr);

    /// Shows what a request asks for; a missing file or topic is said plainly.
    void showRequest(const HelpRequest &request);
    void showTopic(int context, bool remember = true);
    /// Whether a topic is shown, rather than a message that the file or topic is missing.
    bool hasTopic() const { return mShowsTopic; }

    QLabel *topicTitle = nullptr;
    QTextBrowser *text = nullptr;
    QPushButton *contentsButton = nullptr;
    QPushButton *backButton = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void loadRequest(const HelpRequest &request);
    void showMessage(const QString &title, const QString &html);
    void goBack();

    QString mExecutableFolder;
    QString mFileName;
    std::optional<HelpFile> mHelp;
    int mCurrent = -1;
    bool mShowsTopic = false;
    QList<int> mHistory;
};
