/*
 * Builds the modal about box. An information icon on the left sits beside the program title in a
 * larger bold font, a rule and a grid of caption and value rows. The rows hold the version,
 * edition, session organisation and a clickable site link. An OK button accepts the box. Each
 * value label gets an object name, and the OK button is kept for okButton().
 */
#include "ui/maintenance/aboutwindow.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "core/book/appcontext.h"
#include "core/book/version.h"
#include "ui/base/prompter.h"

namespace korvane {

TfrmAbout::TfrmAbout(AppContext& ctx, Prompter& /*prompter*/, QWidget* parent) : QDialog(parent) {
    setObjectName("TfrmAbout");
    setWindowTitle(QStringLiteral("关于"));
    setModal(true);

    auto* icon = new QLabel(this);
    // The current style's information icon, drawn at 48 by 48 pixels.
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto* title = new QLabel(kAppTitle, this);
    title->setObjectName("titleLabel");
    QFont big = title->font();
    // The title is 1.6 times the default font size; a 9-point font becomes 14.4 points.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    title->setFont(big);

    // Puts a right-aligned caption in column 0 and a mouse-selectable value in column 1, and
    // returns the value label so a caller can change it further.
    auto addValue = [this](QGridLayout* grid, int row, const QString& caption, const QString& value,
                           const char* name) {
        auto* c = new QLabel(caption, this);
        c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* v = new QLabel(value, this);
        v->setObjectName(name);
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(c, row, 0);
        grid->addWidget(v, row, 1);
        return v;
    };
    auto* facts = new QGridLayout;
    facts->setHorizontalSpacing(10);
    facts->setVerticalSpacing(8);
    addValue(facts, 0, QStringLiteral("版本："), QString::fromUtf8(programVersion()), "versionLabel");
    addValue(facts, 1, QStringLiteral("版别："), kEdition, "editionLabel");
    addValue(facts, 2, QStringLiteral("使用单位："), qs(ctx.session.organisation.name), "organisationLabel");
    // The URL from the settings is HTML-escaped before it fills both the href and the link text,
    // so an ampersand or angle bracket in it cannot break the markup.
    auto* site = addValue(facts, 3, QStringLiteral("网址："),
                          QStringLiteral("<a href=\"%1\">%1</a>").arg(qs(ctx.settings.siteUrl).toHtmlEscaped()),
                          "siteLabel");
    site->setTextFormat(Qt::RichText);
    site->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // Rich text, browser interaction and external links together let a click open the address in
    // the system's browser.
    site->setOpenExternalLinks(true);
    // Only the value column takes extra width.
    facts->setColumnStretch(1, 1);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto* text = new QVBoxLayout;
    text->addWidget(title);
    text->addSpacing(6);
    text->addWidget(line);
    text->addSpacing(6);
    text->addLayout(facts);

    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addSpacing(12);
    top->addLayout(text, 1);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    okButton_ = box->button(QDialogButtonBox::Ok);
    okButton_->setText(QStringLiteral("确定"));
    okButton_->setObjectName("okButton");
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 14);
    layout->addLayout(top);
    layout->addSpacing(14);
    layout->addWidget(box);
    // Width is the size hint's but at least 380 pixels, height the hint's; a 300 by 200 hint
    // becomes 380 by 200, and the box cannot be resized.
    setFixedSize(sizeHint().expandedTo(QSize(380, 0)));
}

} // namespace korvane
