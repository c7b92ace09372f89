#pragma once

// Which pictures a player's decoder decodes while it plays, from the most to the fewest. A
// decoder that cannot keep up with the rate decodes fewer: the pictures shown are still those of
// their moment, only fewer of them, each shown until the next one decoded.
enum class Decoding {
    every,       // every picture
    references,  // the pictures others are predicted from; those nothing refers to are skipped
    keys,        // key pictures only
};
