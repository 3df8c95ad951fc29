#pragma once
// The plain key of an international non-proprietary name (field n13): two preparations with
// the same key hold the same active substance under different trade names. It follows how
// Russian INNs are written:
//
//   "Метформина гидрохлорид", "Метформин"        one key: a salt of an organic base is the base
//   "Диклофенак натрия", "Диклофенак"            one key: so is the salt of an organic acid
//   "Бетаметазона дипропионат", "Бетаметазон"    one key: and an ester
//   "Цинка оксид", "Магния оксид"                two keys: an inorganic compound is its metal
//                                                and its anion together
//   "Натрия вальпроат", "Вальпроевая кислота"    one key: the salt of an acid substance
//   "Ацетилсалициловой кислоты", "Кислота ацетилсалициловая", "Ацетилсалициловая кислота"
//                                                one key: case endings and word order agree
//   "Парацетамол 500 мг + Кофеин", "кофеин, парацетамол"   one key: a combination is a set
//   "калия", "", "<br>", "200 мг"                no key: no substance named
//
// A word none of the tables (util/inn_words.h) knows is a substance's own word and is always
// part of the key.
#include <string>
#include <string_view>

namespace orv {

// `inn` is the display text (UTF-8, may hold markup). Markup and doses are dropped, case and
// ё folded; the components of a combination ("+", ",", ";", "/", "и") are keyed one by one,
// each as its sorted word stems, and sorted. "" when no substance is named.
std::string InnKey(std::string_view inn);

// The version of the rules InnKey follows. Raise it with every change to a key: a reference
// keyed by older rules has its keys recomputed when it is opened for an update or a look-up.
inline constexpr int kInnKeyRules = 2;

// The INN as the status line quotes it: markup stripped, spaces collapsed, cut to about 100
// characters with "…".
std::string InnDisplayText(std::string_view inn);

// Cuts a UTF-8 text to `limit` characters, ending it with "…" when it was longer.
std::string CutQuoted(std::string_view text, size_t limit = 100);

}  // namespace orv
