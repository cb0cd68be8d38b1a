#include "ProblemList.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTime>
#include <QVBoxLayout>

namespace {

// Rows shown before the list scrolls.
constexpr int kVisibleRows = 4;

} // namespace

ProblemList::ProblemList(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("problemList"));
    title_ = new QLabel(tr("Problemi con i video"), this);
    list_ = new QListWidget(this);
    list_->setWordWrap(true);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    close_ = new QPushButton(tr("Chiudi"), this);
    close_->setToolTip(tr("Togliere i problemi dall'elenco"));
    connect(close_, &QPushButton::clicked, this, &ProblemList::dismiss);

    auto* top = new QHBoxLayout;
    top->addWidget(title_, 1);
    top->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(list_);
    const int row = list_->fontMetrics().height() + 6;
    list_->setMaximumHeight(kVisibleRows * row + 2 * list_->frameWidth());
    // Never taller than its rows: the picture and the plot keep the space.
    list_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    setVisible(false);
}

void ProblemList::add(Severity severity, const QString& text)
{
    const QStyle::StandardPixmap icon =
        severity == Severity::Error ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxWarning;
    // The time of day tells the problems of two batches apart.
    auto* item = new QListWidgetItem(style()->standardIcon(icon),
                                     QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) +
                                         QStringLiteral("  ") + text);
    item->setData(Qt::UserRole, text);
    item->setToolTip(text);
    list_->addItem(item);
    list_->scrollToItem(item);
    setVisible(true);
}

QStringList ProblemList::problems() const
{
    QStringList texts;
    for (int i = 0; i < list_->count(); ++i)
        texts << list_->item(i)->data(Qt::UserRole).toString();
    return texts;
}

void ProblemList::dismiss()
{
    list_->clear();
    setVisible(false);
}
