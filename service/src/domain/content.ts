// Text that the simulated pipeline writes: sources, the vocabulary of each monitor
// ("story"), and bilingual headline templates filled from it. Every item is written in
// English and Chinese so that the translation endpoint has a real counterpart to serve.

export type Lang = 'en' | 'zh';

export interface Term {
  en: string;
  zh: string;
}

export interface Story {
  lang: Lang;
  entities: Term[];
  keywords: Term[];
}

export interface SourceDef {
  id: string;
  displayName: string;
  lang: Lang;
  kind: 'news' | 'social' | 'official' | 'filing';
  site: string;
}

export const SOURCES: SourceDef[] = [
  { id: 'src-harbor-wire', displayName: 'Harbor Wire', lang: 'en', kind: 'news', site: 'harborwire.example.com' },
  { id: 'src-meridian-daily', displayName: 'Meridian Daily', lang: 'en', kind: 'news', site: 'meridian.example.com' },
  { id: 'src-signal-desk', displayName: 'Signal Desk', lang: 'en', kind: 'news', site: 'signaldesk.example.com' },
  { id: 'src-open-filings', displayName: 'Open Filings Feed', lang: 'en', kind: 'filing', site: 'filings.example.org' },
  {
    id: 'src-policy-watch',
    displayName: '@policywatch',
    lang: 'en',
    kind: 'social',
    site: 'social.example.com/policywatch',
  },
  { id: 'src-chip-notes', displayName: '@chipnotes', lang: 'en', kind: 'social', site: 'social.example.com/chipnotes' },
  {
    id: 'src-commission-press',
    displayName: 'Commission Press Office',
    lang: 'en',
    kind: 'official',
    site: 'press.example.eu',
  },
  { id: 'src-market-brief', displayName: 'Market Brief', lang: 'en', kind: 'news', site: 'marketbrief.example.com' },
  { id: 'src-lanhai-finance', displayName: '澜海财经', lang: 'zh', kind: 'news', site: 'lanhai.example.cn' },
  { id: 'src-beichen-daily', displayName: '北辰日报', lang: 'zh', kind: 'news', site: 'beichen.example.cn' },
  { id: 'src-guanchao-tech', displayName: '观潮科技', lang: 'zh', kind: 'news', site: 'guanchao.example.cn' },
  { id: 'src-policy-observer', displayName: '@政策观察', lang: 'zh', kind: 'social', site: 'weibo.example.cn/policy' },
  { id: 'src-auto-insight', displayName: '车市洞察', lang: 'zh', kind: 'news', site: 'autoinsight.example.cn' },
  { id: 'src-gov-notice', displayName: '政务公告', lang: 'zh', kind: 'official', site: 'gov.example.cn' },
  { id: 'src-industry-weekly', displayName: '产业周刊', lang: 'zh', kind: 'news', site: 'industry.example.cn' },
  { id: 'src-global-brief', displayName: 'Global Brief', lang: 'en', kind: 'news', site: 'globalbrief.example.com' },
];

export function sourcesFor(lang: Lang): SourceDef[] {
  return SOURCES.filter((source) => source.lang === lang);
}

interface Template {
  en: [string, string];
  zh: [string, string];
}

/** Items that carry a real event: the gate may wake on them. */
const EVENT_TEMPLATES: Template[] = [
  {
    en: [
      '{E1} announces new measures on {K1}',
      '{E1} said it would change its approach to {K1}, citing pressure around {K2}. Details are expected within days.',
    ],
    zh: ['{E1}宣布{K1}新举措', '{E1}表示将调整{K1}相关安排，并提到{K2}方面的压力，细则预计数日内公布。'],
  },
  {
    en: [
      '{E2} responds to questions over {K1}',
      '{E2} answered questions about {K1} for the first time, declining to rule out further steps on {K2}.',
    ],
    zh: ['{E2}首次回应{K1}相关问题', '{E2}首次就{K1}作出回应，并未排除在{K2}方面采取进一步行动。'],
  },
  {
    en: [
      'Filing shows {E1} expanding {K2} plans',
      'A new filing lists a larger budget for {K2} and names {E2} as a partner; the timeline for {K1} is unchanged.',
    ],
    zh: ['文件显示{E1}扩大{K2}计划', '最新披露文件显示{K2}预算增加，并列出{E2}为合作方；{K1}时间表不变。'],
  },
  {
    en: [
      'Officials signal next steps for {K1}',
      'Officials outlined the next phase of {K1}, with a consultation on {K2} set to open next month.',
    ],
    zh: ['官方释放{K1}下一步信号', '官方介绍了{K1}下一阶段安排，关于{K2}的征求意见将于下月启动。'],
  },
  {
    en: [
      '{E1} and {E2} hold talks on {K2}',
      'Representatives of {E1} and {E2} met to discuss {K2}; both sides described the talks as constructive.',
    ],
    zh: ['{E1}与{E2}就{K2}举行会谈', '{E1}与{E2}代表就{K2}进行磋商，双方均称会谈富有建设性。'],
  },
  {
    en: [
      'Review opened into {K2}',
      'A formal review into {K2} was opened after complaints; {E1} said it would cooperate fully.',
    ],
    zh: ['监管部门对{K2}启动审查', '在收到投诉后，监管部门对{K2}启动正式审查，{E1}表示将全力配合。'],
  },
  {
    en: [
      '{E1} confirms timeline for {K2}',
      '{E1} confirmed the schedule for {K2}; the first milestone falls within this quarter.',
    ],
    zh: ['{E1}确认{K2}时间表', '{E1}确认了{K2}的时间安排，首个节点将在本季度内到来。'],
  },
  {
    en: [
      '{E2} raises guidance after {K1} shift',
      '{E2} raised its outlook, pointing to the recent shift in {K1} as the main driver.',
    ],
    zh: ['{K1}变化后{E2}上调预期', '{E2}上调了预期，称近期{K1}的变化是主要原因。'],
  },
];

/** Items that look related but carry no event: the gate should drop them. */
const NOISE_TEMPLATES: Template[] = [
  {
    en: ['Weekly roundup: {K1}, markets and more', 'Our weekly digest touches on {K1} among a dozen other stories.'],
    zh: ['每周综述：{K1}等话题一览', '本周综述涉及{K1}等十余条消息。'],
  },
  {
    en: ['Opinion: what {K1} could mean for everyone', 'A columnist speculates about {K1} without new information.'],
    zh: ['评论：{K1}对普通人意味着什么', '专栏作者就{K1}发表看法，未提供新信息。'],
  },
  {
    en: ['{E1} is hiring across several teams', 'A recruiting post by {E1} mentions {K2} in passing.'],
    zh: ['{E1}多个团队招聘', '{E1}招聘启事中顺带提及{K2}。'],
  },
  {
    en: ['Throwback: how {K1} looked a year ago', 'A retrospective thread on {K1}, sharing older coverage.'],
    zh: ['回顾：一年前的{K1}', '一条回顾{K1}的旧闻合集。'],
  },
];

export interface Rng {
  next(): number;
}

/** Small deterministic generator (mulberry32), so seeded data are reproducible. */
export function makeRng(seed: number): Rng {
  let state = seed >>> 0;
  return {
    next() {
      state = (state + 0x6d2b79f5) >>> 0;
      let t = state;
      t = Math.imul(t ^ (t >>> 15), t | 1);
      t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
      return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    },
  };
}

export const mathRng: Rng = { next: () => Math.random() };

export function pick<T>(rng: Rng, list: T[]): T {
  return list[Math.floor(rng.next() * list.length) % list.length];
}

export interface GeneratedText {
  templateIndex: number;
  noise: boolean;
  en: { title: string; summary: string };
  zh: { title: string; summary: string };
}

function fill(text: string, lang: Lang, picks: { e1: Term; e2: Term; k1: Term; k2: Term }): string {
  return text
    .replaceAll('{E1}', picks.e1[lang])
    .replaceAll('{E2}', picks.e2[lang])
    .replaceAll('{K1}', picks.k1[lang])
    .replaceAll('{K2}', picks.k2[lang]);
}

// Names such as "the ECB" open some templates; a headline still starts with a capital.
function sentence(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}

export function generateText(rng: Rng, story: Story, noise: boolean, templateIndex?: number): GeneratedText {
  const templates = noise ? NOISE_TEMPLATES : EVENT_TEMPLATES;
  const index = templateIndex ?? Math.floor(rng.next() * templates.length) % templates.length;
  const template = templates[index];
  const entities = story.entities.length > 0 ? story.entities : [{ en: 'Officials', zh: '有关方面' }];
  const keywords = story.keywords.length > 0 ? story.keywords : entities;
  const e1 = pick(rng, entities);
  const k1 = pick(rng, keywords);
  // Two different names where the vocabulary has them ("A and B hold talks", not "A and A").
  const e2 =
    entities.length > 1
      ? pick(
          rng,
          entities.filter((e) => e !== e1),
        )
      : e1;
  const k2 =
    keywords.length > 1
      ? pick(
          rng,
          keywords.filter((k) => k !== k1),
        )
      : k1;
  const picks = { e1, e2, k1, k2 };
  return {
    templateIndex: index,
    noise,
    en: { title: sentence(fill(template.en[0], 'en', picks)), summary: sentence(fill(template.en[1], 'en', picks)) },
    zh: { title: fill(template.zh[0], 'zh', picks), summary: fill(template.zh[1], 'zh', picks) },
  };
}

// Understanding a topic sentence --------------------------------------------------

const STOPWORDS = new Set(
  'the a an and or of for in on at to with about from by into over under what how why when where which who whom this that these those is are was were be been being its it their there any all some more most latest news update updates track tracking monitor watch follow new'.split(
    ' ',
  ),
);

const CJK = /[\u3400-\u9fff]/u;

export function topicLang(topic: string): Lang {
  const cjk = [...topic].filter((ch) => CJK.test(ch)).length;
  return cjk >= 2 ? 'zh' : 'en';
}

/**
 * A topic means something when it has at least two CJK ideographs, or a Latin word of
 * three or more letters that has a vowel and is not one letter repeated.
 */
export function isMeaningfulTopic(topic: string): boolean {
  const cjk = [...topic].filter((ch) => CJK.test(ch)).length;
  if (cjk >= 2) return new Set([...topic].filter((ch) => CJK.test(ch))).size >= 2;
  const words = topic.toLowerCase().match(/\p{L}{3,}/gu) ?? [];
  return words.some((word) => /[aeiouy]/.test(word) && new Set(word).size >= 2 && !STOPWORDS.has(word));
}

export function storyFromTopic(topic: string): Story {
  const lang = topicLang(topic);
  if (lang === 'zh') {
    const parts = topic
      .split(/[\s,，。；;、：:！!？?（）()“”"'《》]+|的|与|和|及|在|中|对/u)
      .map((part) => part.trim())
      .filter((part) => [...part].length >= 2 && [...part].length <= 8);
    const unique = [...new Set(parts)].slice(0, 6);
    const terms = unique.map((part) => ({ en: part, zh: part }));
    return { lang, entities: terms.slice(0, 3), keywords: terms.length > 3 ? terms.slice(1) : terms };
  }
  const words = topic.match(/[\p{L}\p{N}][\p{L}\p{N}&.-]*/gu) ?? [];
  const entities = [
    ...new Set(words.filter((word) => /^\p{Lu}/u.test(word) && !STOPWORDS.has(word.toLowerCase()))),
  ].slice(0, 4);
  const keywords = [
    ...new Set(words.map((w) => w.toLowerCase()).filter((w) => w.length >= 4 && !STOPWORDS.has(w))),
  ].slice(0, 6);
  const phrase = topic.trim().replace(/\s+/g, ' ').slice(0, 60);
  const keywordTerms = (keywords.length > 0 ? keywords : [phrase]).map((k) => ({ en: k, zh: k }));
  const entityTerms =
    entities.length > 0 ? entities.map((e) => ({ en: e, zh: e })) : [{ en: 'Officials', zh: '有关方面' }];
  return { lang, entities: entityTerms, keywords: keywordTerms };
}

export function titleFromTopic(topic: string): string {
  const clean = topic.trim().replace(/\s+/g, ' ');
  const first = clean.split(/[。.!?！？;；]/u)[0]?.trim() || clean;
  const chars = [...first];
  const limit = topicLang(first) === 'zh' ? 24 : 60;
  const cut = chars.length > limit ? `${chars.slice(0, limit).join('')}…` : first;
  return cut.charAt(0).toUpperCase() + cut.slice(1);
}

export function describeTopic(topic: string, story: Story): string {
  const clean = topic.trim().replace(/\s+/g, ' ');
  if (story.lang === 'zh') {
    return `持续跟踪“${clean}”：关注${story.keywords
      .map((k) => k.zh)
      .slice(0, 3)
      .join('、')}等方面的实质进展、官方表态与关键节点。`;
  }
  return `Tracks ${clean}: material moves, official statements and milestones around ${story.keywords
    .map((k) => k.en)
    .slice(0, 3)
    .join(', ')}.`;
}

export function defaultCriteria(story: Story, title: string): string {
  if (story.lang === 'zh') {
    return `围绕“${title}”：官方决定、时间表变化、重大合作或审查启动视为实质进展，应即时提醒；评论、综述、招聘与旧闻回顾一律舍弃。AI 失败时舍弃。`;
  }
  return `For "${title}": official decisions, timeline changes, major partnerships or newly opened reviews are material progress and should wake; commentary, roundups, hiring posts and retrospectives should be dropped. On AI failure, drop.`;
}
