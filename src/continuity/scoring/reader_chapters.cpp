/*
 * Cuts the manuscript passages into chapters at each change of document, keeping texts and passage
 * pointers index for index; the pointers refer into the caller's vector, which must outlive the
 * result unchanged.
 */
#include "continuity/scoring/reader_chapters.hpp"

namespace mirefold::continuity {

ReaderManuscript reader_chapters(const std::vector<Passage>& passages)
{
    ReaderManuscript out;
    const Passage* previous = nullptr;
    for (const Passage& passage : passages) {
        if (passage.group != GROUP_MANUSCRIPT)
            continue;
        if (!previous || passage.location.file_id != previous->location.file_id) {
            out.chapters.emplace_back();
            out.passages.emplace_back();
        }
        // A passage without plain text still adds an empty string, so both lists stay aligned.
        out.chapters.back().passages.push_back(passage.plain_text ? *passage.plain_text : std::string());
        out.passages.back().push_back(&passage);
        previous = &passage;
    }
    return out;
}

}
