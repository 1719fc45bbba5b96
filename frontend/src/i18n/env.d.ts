/** The number of keys in each part of the English table, counted when the build starts. */
declare const __TRANSLATION_KEY_COUNTS__: { start: number; rest: number };
