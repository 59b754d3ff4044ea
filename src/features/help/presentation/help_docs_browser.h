#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace dovrenta {

class BusyState;
class ConsumerScope;
class FlowLayout;
class HelpArticleView;
class HelpResultList;
class ProgressSpinner;
class ShellServices;

// The help browser: a header, the search field with the category chips, the
// ranked results and the article shown, all following the help session and
// the catalogue of the selected language, filtered for the signed-in user.
// From 760 px wide the results stand left of the article, else above it.
class HelpDocsBrowser : public QWidget {
    Q_OBJECT

public:
    // A popup (dialog or bottom sheet) has the Knowledgebase and Minimize
    // buttons; the page of the help route has neither.
    enum class Form { popup, page };

    static constexpr int sideBySideMinWidth = 760;

    HelpDocsBrowser(ShellServices& shell, Form form, QWidget* parent = nullptr);
    ~HelpDocsBrowser() override;

    QLineEdit* searchField() const { return search_; }
    HelpResultList* results() const { return results_; }
    HelpArticleView* articleView() const { return article_; }
    QToolButton* refreshButton() const { return refresh_; }
    QToolButton* minimizeButton() const { return minimize_; }
    QToolButton* closeButton() const { return close_; }
    QPushButton* knowledgebaseButton() const { return knowledgebase_; }
    QList<QPushButton*> categoryChips() const;
    bool isSideBySide() const { return sideBySide_; }

Q_SIGNALS:
    // A popup's content asks to close the popup.
    void closeRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildHeader();
    void render();
    void renderChips(const QList<std::pair<QString, QString>>& chips, const QString& selected);
    void relayout();
    void refresh();
    void openRoute(const QString& routeName);
    void openKnowledgebase();
    void showSnackBar(const QString& message);

    ShellServices& shell_;
    Form form_;
    ConsumerScope* scope_;
    BusyState* refreshing_;
    QWidget* header_ = nullptr;
    QLabel* subtitle_;
    QLabel* title_;
    QToolButton* refresh_;
    ProgressSpinner* refreshSpinner_;
    QPushButton* knowledgebase_ = nullptr;
    QToolButton* minimize_ = nullptr;
    QToolButton* close_;
    QLabel* searchLabel_;
    QLineEdit* search_;
    QWidget* chipsRow_;
    FlowLayout* chipsLayout_;
    QButtonGroup* chipGroup_;
    QList<std::pair<QString, QString>> chips_;
    QWidget* body_;
    QBoxLayout* bodyLayout_;
    QWidget* resultsCard_;
    HelpResultList* results_;
    QWidget* resultsEmpty_ = nullptr;
    QWidget* articleCard_;
    HelpArticleView* article_;
    ProgressSpinner* loading_;
    std::optional<QString> mirroredQuery_;
    bool sideBySide_ = false;
    bool focused_ = false;
};

} // namespace dovrenta
