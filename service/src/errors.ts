// The failures a client is meant to see. Domain code throws a DomainError with a code; the
// one error handler (server.ts) turns the code into a status and, for a Chinese UI, into
// the Chinese text. The English message says what failed and with which value.

type Params = Record<string, string | number>;

interface Failure {
  status: number;
  /** The text a Chinese UI shows; without one, the English message is sent as it stands. */
  zh?: (params: Params) => string;
}

const FAILURES = {
  invalid_input: { status: 400 },
  unauthorized: { status: 401 },
  forbidden: { status: 403 },
  not_found: { status: 404 },
  conflict: { status: 409 },
  too_many_requests: { status: 429 },
  code_resend_wait: { status: 429, zh: (p) => `请求验证码过于频繁，请 ${p.seconds} 秒后再试` },
  code_hourly_limit: { status: 429, zh: () => '该地址一小时内请求验证码次数过多，请稍后再试' },
  invalid_code: { status: 400, zh: () => '验证码错误或已过期' },
  sign_in_locked: { status: 429, zh: () => '登录失败次数过多，请 15 分钟后再试' },
  registration_limit: { status: 429, zh: () => '该地址一小时内注册次数过多，请稍后再试' },
  feedback_limit: { status: 429, zh: () => '一小时内提交反馈次数过多，请稍后再试' },
  link_invalid: { status: 400, zh: () => '链接无效或已过期' },
  wrong_credentials: { status: 401, zh: () => '邮箱或密码错误' },
  email_taken: { status: 409, zh: () => '该邮箱已注册' },
  phone_taken: { status: 409, zh: () => '该手机号已绑定其他账号' },
  wrong_current_password: { status: 400, zh: () => '原密码错误' },
  impersonation_forbidden: { status: 403, zh: () => '模拟会话中不允许此操作' },
  google_not_configured: { status: 400, zh: () => 'Google 登录不可用：本服务未配置 Google 登录' },
  google_keys_unavailable: { status: 503, zh: () => 'Google 登录不可用：本服务未配置 Google 登录' },
  google_failed: { status: 400, zh: () => 'Google 登录失败' },
  fork_required: { status: 403 },
} satisfies Record<string, Failure>;

export type ErrorCode = keyof typeof FAILURES;

export class DomainError extends Error {
  constructor(
    readonly code: ErrorCode,
    message: string,
    readonly params: Params = {},
  ) {
    super(message);
    this.name = 'DomainError';
  }

  get status(): number {
    return FAILURES[this.code].status;
  }

  /** The message in the UI's language: Chinese where a translation exists, else English. */
  localized(chinese: boolean): string {
    const failure: Failure = FAILURES[this.code];
    return chinese && failure.zh ? failure.zh(this.params) : this.message;
  }
}

export const notFound = (what: string, id: string): DomainError =>
  new DomainError('not_found', `${what} not found: ${id}`);
export const badRequest = (message: string): DomainError => new DomainError('invalid_input', message);

/** Chinese for a Chinese UI (`x-lang` or `Accept-Language` beginning with "zh"); every other language reads English. */
export function wantsChinese(headers: Record<string, unknown>): boolean {
  const lang = typeof headers['x-lang'] === 'string' ? headers['x-lang'] : headers['accept-language'];
  return typeof lang === 'string' && lang.trim().toLowerCase().startsWith('zh');
}
