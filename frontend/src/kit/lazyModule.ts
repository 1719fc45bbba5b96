/**
 * A module that comes in a chunk of its own, asked for on first use. Every
 * split of the UI's own code goes through one: the face (an area's public
 * file, or the small file other code imports) declares the handle next to the
 * real file it loads, and hands out what that file holds through `load`,
 * `lazyScreen` or `lazyPiece`.
 */
export interface LazyModule<M> {
  /** Starts the load on the first call; a failed load is asked for again by the next call. */
  load: () => Promise<M>;
  /** The module once it is here, for code that acts at once when it can. */
  current: () => M | null;
}

export function lazyModule<M>(importer: () => Promise<M>): LazyModule<M> {
  let module: M | null = null;
  let loading: Promise<M> | null = null;
  return {
    load() {
      loading ??= importer().then(
        (loaded) => (module = loaded),
        (error: unknown) => {
          loading = null;
          throw error;
        },
      );
      return loading;
    },
    current: () => module,
  };
}
