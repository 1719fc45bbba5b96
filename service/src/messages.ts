// Failure texts that the screens show as they come, in Chinese for a Chinese UI
// (`x-lang` or `Accept-Language` beginning with "zh"); every other language reads English.
const ZH: Array<[RegExp, (match: RegExpExecArray) => string]> = [
  [/^Too many code requests: try again in (\d+) s$/, (m) => `请求验证码过于频繁，请 ${m[1]} 秒后再试`],
  [/^Too many code requests for this address in the last hour/, () => '该地址一小时内请求验证码次数过多，请稍后再试'],
  [/^Invalid or expired verification code$/, () => '验证码错误或已过期'],
  [/^Too many failed sign-in attempts/, () => '登录失败次数过多，请 15 分钟后再试'],
  [/^Too many accounts registered from this address/, () => '该地址一小时内注册次数过多，请稍后再试'],
  [/^Too many feedback submissions in the last hour/, () => '一小时内提交反馈次数过多，请稍后再试'],
  [/^This link is invalid or expired$/, () => '链接无效或已过期'],
  [/^Incorrect e-mail or password$/, () => '邮箱或密码错误'],
  [/^This e-mail is already registered$/, () => '该邮箱已注册'],
  [/^This phone number is already linked to another account$/, () => '该手机号已绑定其他账号'],
  [/^The current password is incorrect$/, () => '原密码错误'],
  [/^Not allowed during an impersonation session$/, () => '模拟会话中不允许此操作'],
  [/^Google sign-in is not available/, () => 'Google 登录不可用：本服务未配置 Google 登录'],
  [/^Google sign-in failed/, () => 'Google 登录失败'],
];

export function wantsChinese(headers: Record<string, unknown>): boolean {
  const lang = typeof headers['x-lang'] === 'string' ? headers['x-lang'] : headers['accept-language'];
  return typeof lang === 'string' && lang.trim().toLowerCase().startsWith('zh');
}

export function localize(message: string, chinese: boolean): string {
  if (!chinese) return message;
  for (const [pattern, text] of ZH) {
    const match = pattern.exec(message);
    if (match) return text(match);
  }
  return message;
}
