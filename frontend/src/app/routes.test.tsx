import { describe, expect, it } from 'vitest';
import { matchRoutes } from 'react-router-dom';
import { NAV_ITEMS } from '@/frame';
import { routeTable } from './routes';

describe('the route table', () => {
  // The frame offers a screen through one list; an offered screen without a
  // route would fall through to the catch-all and land on the home page.
  it.each(NAV_ITEMS.map((item) => [item.id, item.path]))('routes the offered screen %s (%s)', (_id, path) => {
    const matches = matchRoutes(routeTable, path) ?? [];
    expect(matches.at(-1)?.route.path).not.toBe('*');
    expect(matches.at(-1)?.route.element).toBeTruthy();
  });
});
