/** The number of keys in the English table, counted when the build starts. */
declare const __TRANSLATION_KEY_COUNT__: number;
