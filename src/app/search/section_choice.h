#pragma once
// The choice of section for the "Текст описания" criterion: "во всех разделах", then the
// names, the synonyms and every section of the page, each carrying its index column.
#include <QString>

class QComboBox;
class QWidget;

namespace orv::app {

QComboBox* NewSectionChoice(QWidget* parent);
// The column of the chosen section; "" for every section.
QString ChosenSection(const QComboBox* box);

}  // namespace orv::app
