/*
 * Builds one preparation's description page as a list of UTF-8 HTML lines and writes it as a
 * windows-1251 file. BuildDescriptionPage lays down the fixed head and style sheet and the heading
 * row. It then walks the user's section list, appending each ticked section through AppendSection
 * and putting the analogues row after the synonyms entry. Last, the highlight passes rewrite the
 * finished lines in place. EncodePage converts each line and ends it with CR LF, and
 * WriteDescriptionPage chains the two and throws when the file cannot be written.
 */
#include "display/page.h"

#include <fstream>

#include "display/highlight.h"
#include "util/cp1251.h"
#include "util/error.h"
#include "util/html_entities.h"
#include "util/text.h"

namespace orv {

void AppendSection(std::vector<std::string>& lines, std::string_view caption,
                   const TDisplayRec& rec) {
    // SectionText gives null for a caption it does not know; a text of spaces only counts as
    // blank, so neither case adds any rows.
    const std::string* text = SectionText(rec, caption);
    if (text == nullptr || Trim(*text).empty())
        return;
    lines.emplace_back("<tr><td>&nbsp;</td></tr>");
    lines.push_back("<tr><td class=\"Item\">" + std::string(caption) + "</td></tr>");
    // The section text goes in as it stands, so markup inside it stays markup; the highlight
    // passes skip over it through MarkupLength.
    lines.push_back("<tr><td>" + *text + "</td></tr>");
}

void AppendAnalogues(std::vector<std::string>& lines, const PageOptions& options) {
    if (options.analogues.empty())
        return;
    std::string links;
    for (const PageLink& a : options.analogues) {
        if (!links.empty())
            links += ", ";
        // The name and detail are escaped, the id is not: id 42 named "A" with detail "B" gives
        // `<a href="prep:42">A</a> (B)`.
        links += "<a href=\"" + std::string(kPageLinkScheme) + ":" + std::to_string(a.id) + "\">" +
                 EscapeHtml(a.name) + "</a>";
        if (!a.detail.empty())
            links += " (" + EscapeHtml(a.detail) + ")";
    }
    // With analoguesTotal 7 and three links shown, the row ends " и ещё 4"; a total no greater
    // than the list size adds nothing.
    const int more = options.analoguesTotal - static_cast<int>(options.analogues.size());
    if (more > 0)
        links += " и ещё " + std::to_string(more);
    lines.emplace_back("<tr><td>&nbsp;</td></tr>");
    lines.push_back("<tr><td class=\"Item\">" + std::string(kAnaloguesCaption) + "</td></tr>");
    lines.push_back("<tr><td>" + links + "</td></tr>");
}

std::vector<std::string> BuildDescriptionPage(const TDisplayRec& rec, const PageOptions& options) {
    std::vector<std::string> lines = {
        "<html><head><meta http-equiv=Content-Type content=\"text/html; charset=windows-1251\">"
        "<title>Norvel</title>",
        "<style type=\"text/css\">",
        "<!--",
        ".caption {",
        "\tfont-family: Verdana, Arial, Helvetica, sans-serif;",
        "\tfont-size: 20px;",
        "\tfont-weight: normal;",
        "\tcolor: #0066FF;",
        "}",
        ".menu {",
        "\tfont-family: Arial, Helvetica, sans-serif; text-decoration: none; font-size: 11pt; "
        "color: #333333;padding-top: 3px;",
        "}",
        ".Item {",
        "\tfont-family: Arial, Helvetica, sans-serif;",
        "\tfont-size: 14px;",
        "\tfont-weight: bolder;",
        "\tcolor: #7D0000;",
        "\tfont-style: italic;",
        "\tbackground-color: #E7EFF8;",
        "}",
        ".ftext {",
        "\tfont-family: Arial, Helvetica, sans-serif;",
        "\tfont-size: 13px;",
        "\tfont-weight: bold;",
        "\tcolor: #7D0000;",
        "}",
        "-->",
        "</style>",
        "</head>",
        "<body>",
        "<table width=\"100%\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\" class=\"menu\">",
    };
    // The caption cell opens here and closes on the name's own line, so the name sits two lines
    // below the "<table" line, which is where both highlight passes start: the name can be marked,
    // the picture tag never.
    if (options.picturePath.empty()) {
        lines.emplace_back("<tr><td class=\"caption\">");
    } else {
        lines.push_back("<tr><td class=\"caption\"><img src=\"" + options.picturePath +
                        "\" align=\"absmiddle\">&nbsp;&nbsp;");
    }
    lines.push_back(rec.Name + "</td></tr>");
    // The analogues follow the synonyms wherever the user put them; without that entry, last.
    bool analoguesDone = false;
    for (const CheckEntry& entry : options.sections) {
        if (entry.checked)
            AppendSection(lines, entry.caption, rec);
        // The analogues go after the "Синонимы" entry whether or not it is ticked, and only once.
        if (!analoguesDone && entry.caption == "Синонимы") {
            AppendAnalogues(lines, options);
            analoguesDone = true;
        }
    }
    if (!analoguesDone)
        AppendAnalogues(lines, options);
    lines.emplace_back("</table></body></html>");
    // Highlighting runs on the finished lines so it covers the analogues too; when both passes are
    // asked for, the form marks are laid over the word marks.
    if (options.highlightSearchWords)
        HighlightSearchWords(lines, options.filterText);
    if (!options.highlightForms.empty())
        HighlightWordForms(lines, options.highlightForms);
    return lines;
}

std::string EncodePage(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += Utf8ToCp1251(line);
        bytes += "\r\n";
    }
    return bytes;
}

void WriteDescriptionPage(const std::string& fileName, const TDisplayRec& rec,
                          const PageOptions& options) {
    const std::string bytes = EncodePage(BuildDescriptionPage(rec, options));
    // Binary mode keeps the "\r\n" bytes exactly as EncodePage made them, and trunc replaces any
    // older page of that name.
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (out)
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream state carries any failure of opening, writing or closing down to the single throw
    // below.
    if (out)
        out.close();
    if (!out)
        throw Error("Не удалось записать файл описания «" + fileName + "»");
}

}  // namespace orv
