// The footage generator library.
