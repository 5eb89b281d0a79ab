/*
 * Builds the fixed-size About window and wires its four buttons. Website and Support go through
 * OpenPage, which hands the address to the platform and logs a failure, while the credits button
 * runs TFormSources as a modal window on top. The texts and addresses come from ProductInfo, and
 * the logger given to the constructor is kept for both paths.
 */
#include "shell/ui/UIAbout.h"

#include "shell/ui/Artwork.h"
#include "shell/ui/ProductInfo.h"
#include "shell/ui/UISources.h"

#include "platform/gui/DesktopShell.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace Larkspan {

// CustomizeWindowHint drops the default title bar set, so just the title and the close button
// named here are asked for. The child widgets have this window as parent and are deleted with it.
// `log` has been moved from once the body starts; use m_log.
TFormAbout::TFormAbout(TLogger log, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_log(std::move(log))
{
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(kWidth, kHeight);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("AboutPicture"));
    picture->setPixmap(Artwork::LarkspanLogo(96));
    picture->setAlignment(Qt::AlignCenter);

    auto* product = new QLabel(ProductInfo::ProductName(), this);
    product->setObjectName(QStringLiteral("AboutProduct"));
    QFont productFont = product->font();
    // Scaled from the label's own font, so it follows the system setting: 10 points become 18.
    productFont.setPointSizeF(productFont.pointSizeF() * 1.8);
    productFont.setBold(true);
    product->setFont(productFont);
    product->setAlignment(Qt::AlignCenter);

    auto* version = new QLabel(QStringLiteral("Version %1").arg(ProductInfo::VersionText()), this);
    version->setObjectName(QStringLiteral("AboutVersion"));
    version->setAlignment(Qt::AlignCenter);

    auto* maker = new QLabel(ProductInfo::MakerLine(), this);
    maker->setObjectName(QStringLiteral("AboutMaker"));
    maker->setAlignment(Qt::AlignCenter);

    auto* notice = new QLabel(ProductInfo::MakerNotice(), this);
    notice->setObjectName(QStringLiteral("AboutNotice"));
    // The window cannot grow, so a long notice has to break into lines to fit its width.
    notice->setWordWrap(true);
    notice->setAlignment(Qt::AlignCenter);

    const auto makeButton = [this](const QString& caption, const QString& name) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(name);
        // Buttons in a QDialog are auto-default unless told otherwise, and the focused one would
        // then take over the Enter key. With this off, Enter reaches Close even while Website has
        // the focus; Space still presses the focused button.
        button->setAutoDefault(false);
        return button;
    };
    QPushButton* website = makeButton(QStringLiteral("Website"), QStringLiteral("AboutWebsite"));
    QPushButton* support = makeButton(QStringLiteral("Support"), QStringLiteral("AboutSupport"));
    QPushButton* credits = makeButton(QStringLiteral("3rd party libraries usage"), QStringLiteral("AboutCredits"));
    QPushButton* closeButton = makeButton(QStringLiteral("Close"), QStringLiteral("AboutClose"));
    closeButton->setDefault(true);
    connect(website, &QPushButton::clicked, this, [this] { OpenPage(ProductInfo::WebsiteUrl()); });
    connect(support, &QPushButton::clicked, this, [this] { OpenPage(ProductInfo::ProductPageUrl()); });
    connect(credits, &QPushButton::clicked, this, &TFormAbout::ShowCredits);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QGridLayout;
    buttons->addWidget(website, 0, 0);
    buttons->addWidget(support, 0, 1);
    // Spans both columns, as Close does, below the two half-width buttons.
    buttons->addWidget(credits, 1, 0, 1, 2);
    buttons->addWidget(closeButton, 2, 0, 1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picture);
    layout->addWidget(product);
    layout->addWidget(version);
    layout->addWidget(maker);
    // The notice has the only stretch factor and takes the spare height, which keeps the buttons
    // at the bottom.
    layout->addWidget(notice, 1);
    layout->addLayout(buttons);
}

void TFormAbout::OpenPage(const QString& url)
{
    // The page is opened first whether or not there is a logger. m_log is tested after a failure
    // because calling an empty std::function throws.
    if (!Platform::OpenUrl(QUrl(url)) && m_log) {
        m_log(QStringLiteral("Could not open ") + url, TLogLevel::Warning);
    }
}

void TFormAbout::ShowCredits()
{
    // exec returns when the window is closed, so a local object suffices; it is destroyed before
    // its parent, this dialog.
    TFormSources sources(m_log, this);
    sources.exec();
}

} // namespace Larkspan
