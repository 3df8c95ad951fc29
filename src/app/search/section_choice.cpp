/*
 * Builds the section combo box for the description criterion and reads back its choice. Each item
 * keeps its index column as item data. The first item keeps an empty string, so ChosenSection
 * returns "" until one of kFormSections is picked.
 */
#include "app/search/section_choice.h"

#include <QComboBox>

#include "db/form_index.h"
#include "search/text_search.h"

namespace orv::app {

QComboBox* NewSectionChoice(QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("cbSection"));
    // The longest title would take the row from the words' box.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(16);
    box->addItem(QString::fromUtf8(kAllSectionsTitle), QString());
    for (const FormSection& sec : kFormSections)
        box->addItem(QString::fromUtf8(sec.title), QString::fromUtf8(sec.column));
    box->setCurrentIndex(0);
    return box;
}

QString ChosenSection(const QComboBox* box) {
    return box->currentData().toString();
}

}  // namespace orv::app
